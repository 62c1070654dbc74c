#pragma once
// The desktop backend of this build, as DesktopBackend: start-up is written against its hooks
// (platform/backend_contract.h), which are checked here.
#if defined(TAFU_STUB_BACKEND)
#include "platform/stub/backend.h"
#elif defined(__linux__)
#include "platform/linux/backend.h"
#else
#error "Tafu has no desktop backend for this platform"
#endif

static_assert(tafu::check_backend<tafu::DesktopBackend>());
