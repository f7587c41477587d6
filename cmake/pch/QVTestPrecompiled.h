// The library set plus GoogleTest and GoogleMock, for test programs.
#pragma once

#include "QVPrecompiled.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
