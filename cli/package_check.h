#pragma once
// Reading a finished package back against its manifest, for `verify` and for
// a batch that decides whether a disk was already rescued.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/package/package_verify.h"

namespace halvorn::cli {

// Every file below the package root with its size and SHA-256, links and
// other non-files listed as what they are (a link is never followed: it is no
// file the package wrote). The walk goes folder by folder (fts changes into
// each), so a package whose paths run past PATH_MAX is read as well as it was
// written; without `changeDirectory` (a process with other threads at work,
// which share the working directory) it reads by whole paths instead.
std::vector<FoundPackageFile> packageFiles(const std::filesystem::path& root, std::vector<std::string>& problems,
                                           const std::function<void(std::size_t)>& progress = {},
                                           bool changeDirectory = true);

// True when the package is finished (no incomplete marker), every file its
// manifest lists is there unchanged, nothing was added, and the manifest does
// not call it incomplete: what `verify` exits 0 for. It never changes the
// working directory (which all threads share), so a batch can call it beside
// running exports.
bool packageVerifies(const std::filesystem::path& root);

}  // namespace halvorn::cli
