// Visibility of the platform layer's process-wide services. They are compiled into qvs_common
// (QVS_PLATFORM_SHARED_BUILD) and exported from it, so every library shares one instance.
#pragma once

#define QVS_PLATFORM_SHARED_API __attribute__((visibility("default")))
