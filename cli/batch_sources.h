#pragma once
// The disks of a batch: which files and folders the SOURCE arguments name, what
// each disk is (its hash, size, file system, label and geometry) and the name
// its packages take.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvorn::cli {

struct BatchDisk {
    std::filesystem::path path;
    std::string shown;  // the path as found from the argument, for rows and messages
    bool folder = false;
    std::string name;  // sanitised, unique in the batch (case aside)
    // Known after the disk was looked at (describeBatchDisk):
    std::string sha256;
    std::uint64_t size = 0;
    std::string format;  // "FAT12", "FAT16", "image" or "folder"
    std::optional<std::string> label;
    std::string geometry;
    std::string problem;  // why the disk could not be read, when it could not
};

// The file name endings of disk image files.
bool isDiskImageName(const std::filesystem::path& path);

// Each argument in order: an image file is one disk; a folder holding disk
// image files (at any depth) gives each of them, in path order; any other
// folder is one disk (a copied floppy). An argument that does not exist is
// still a disk, whose reading then fails.
std::vector<BatchDisk> findBatchDisks(const std::vector<std::string>& arguments);

// Reads the disk once: its SHA-256 (a folder's over its files' paths and
// hashes), its size, and for an image its file system, label and geometry.
void describeBatchDisk(BatchDisk& disk);

// The label when the disk has one, else the image's file name without its
// ending (a folder's name); sanitised for a file name, never empty.
std::string diskNameStem(const BatchDisk& disk);

// Gives every disk its name: the stem, then "_2", "_3"… for later disks whose
// stem an earlier disk has (compared without regard to case).
void nameBatchDisks(std::vector<BatchDisk>& disks);

}  // namespace halvorn::cli
