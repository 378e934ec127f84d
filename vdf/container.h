// Saving a definition through containers: the plain text is written beside the target, packed,
// and only then renamed over it, so a failure at any step leaves the old file whole.
#pragma once

#include <QString>

#include <cstdint>

namespace vdf {

// The largest content a container is packed from or unpacked to. A view definition is some tens
// of kilobytes and a font a few megabytes; a header that states more is refused before anything
// is allocated for it.
constexpr uint32_t kMaxContainerContent = 64u << 20;

// A new empty file in the target's folder; empty on failure.
QString siblingTempFile(const QString& target);

// Packs the plain file into a "vdf" container and renames it over target. The plain file is gone
// afterwards either way. 1, or 0 with target untouched.
int packOver(const QString& plain, const QString& target);

}  // namespace vdf
