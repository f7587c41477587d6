// The library set plus GoogleTest and GoogleMock, for test programs.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QVPrecompiled.h"
