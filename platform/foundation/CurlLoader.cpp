// libcurl is loaded when the process starts, on a thread of its own, instead of by the
// dynamic loader before main(): with its TLS, LDAP, Kerberos, SSH and RTMP libraries it is
// the largest part of the loader's work. The functions below are the libcurl calls the HTTP
// client makes; each waits for the library (at most once, and usually not at all, as the
// first request comes well after start) and forwards to it.
//
// The variadic calls forward their one argument as a pointer-sized word, which is how every
// option and info argument is passed on the platforms we build for (long, curl_off_t,
// pointers and function pointers alike).

#include <curl/curl.h>
#include <dlfcn.h>

// The header's type-checking macros would rename the definitions below.
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_timeout)(CURLM*, long*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    struct curl_slist* (*slist_append)(struct curl_slist*, const char*);
    void (*slist_free_all)(struct curl_slist*);
};

template <class F>
void curlLoaderBind(void* library, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (slot == nullptr) {
        std::fprintf(stderr, "libcurl lacks %s\n", name);
        std::abort();
    }
}

const CurlApi& curlApi() {
    static std::once_flag once;
    static CurlApi api{};
    std::call_once(once, [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "cannot load libcurl: %s\n", dlerror());
            std::abort();
        }
        curlLoaderBind(library, api.global_init, "curl_global_init");
        curlLoaderBind(library, api.easy_init, "curl_easy_init");
        curlLoaderBind(library, api.easy_cleanup, "curl_easy_cleanup");
        curlLoaderBind(library, api.easy_reset, "curl_easy_reset");
        curlLoaderBind(library, api.easy_setopt, "curl_easy_setopt");
        curlLoaderBind(library, api.easy_getinfo, "curl_easy_getinfo");
        curlLoaderBind(library, api.multi_init, "curl_multi_init");
        curlLoaderBind(library, api.multi_cleanup, "curl_multi_cleanup");
        curlLoaderBind(library, api.multi_add_handle, "curl_multi_add_handle");
        curlLoaderBind(library, api.multi_remove_handle, "curl_multi_remove_handle");
        curlLoaderBind(library, api.multi_perform, "curl_multi_perform");
        curlLoaderBind(library, api.multi_poll, "curl_multi_poll");
        curlLoaderBind(library, api.multi_timeout, "curl_multi_timeout");
        curlLoaderBind(library, api.multi_wakeup, "curl_multi_wakeup");
        curlLoaderBind(library, api.multi_info_read, "curl_multi_info_read");
        curlLoaderBind(library, api.slist_append, "curl_slist_append");
        curlLoaderBind(library, api.slist_free_all, "curl_slist_free_all");
    });
    return api;
}

// Starts loading at process start, off the main thread.
[[maybe_unused]] const bool kCurlPreloadStarted = [] {
    std::thread([] { curlApi(); }).detach();
    return true;
}();

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return curlApi().global_init(flags); }
CURL* curl_easy_init() { return curlApi().easy_init(); }
void curl_easy_cleanup(CURL* handle) { curlApi().easy_cleanup(handle); }
void curl_easy_reset(CURL* handle) { curlApi().easy_reset(handle); }

// curl.h fixes these signatures; clang mistakes their int-sized enum for one that promotes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wvarargs"
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    va_list args;
    va_start(args, option);
    void* value = va_arg(args, void*);
    va_end(args);
    return curlApi().easy_setopt(handle, option, value);
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return curlApi().easy_getinfo(handle, info, out);
}
#pragma GCC diagnostic pop

CURLM* curl_multi_init() { return curlApi().multi_init(); }
CURLMcode curl_multi_cleanup(CURLM* multi) { return curlApi().multi_cleanup(multi); }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    return curlApi().multi_add_handle(multi, handle);
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    return curlApi().multi_remove_handle(multi, handle);
}
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return curlApi().multi_perform(multi, running);
}
CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count,
                          int timeoutMs, int* ready) {
    return curlApi().multi_poll(multi, extra, count, timeoutMs, ready);
}
CURLMcode curl_multi_timeout(CURLM* multi, long* timeoutMs) {
    return curlApi().multi_timeout(multi, timeoutMs);
}
CURLMcode curl_multi_wakeup(CURLM* multi) { return curlApi().multi_wakeup(multi); }
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    return curlApi().multi_info_read(multi, left);
}
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    return curlApi().slist_append(list, text);
}
void curl_slist_free_all(struct curl_slist* list) { curlApi().slist_free_all(list); }

}  // extern "C"
