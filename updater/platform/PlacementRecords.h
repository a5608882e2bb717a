// The records a placement keeps in its staging folders, as text: what a
// staging folder was when made (its identity), where the other staging
// folders lie, and the plan of the moves. Every number written is read back,
// up to the largest an inode number takes; paths are written as their length
// and bytes, so that any byte may stand in a member's name.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// How a file goes into place, decided before the first move so that an undo
// can tell from the names alone which moves happened: a rename takes the
// staged name away, and a kept copy ("antes-" + name) is made before the
// rename over the file it keeps.
enum class Way : char {
    New = 'N',       // nothing was there: renamed in
    Keep = 'K',      // the old file is kept (linked or copied), then renamed over
    Exchange = 'X',  // exchanged with the old file in one call (or kept, where that fails)
    Unknown = '?',   // a plan of an earlier build, which did not record it
};

// A file to move: staged as Folder(root) / name, bound for target / relative.
struct StagedFile {
    int root = 0;
    std::string name;
    ino_t inode = 0;
    std::filesystem::path relative;
    Way way = Way::Unknown;

    bool operator==(const StagedFile&) const = default;
};

struct Plan {
    std::vector<std::string> roots;  // the identities of the staging folders it was written for
    std::vector<std::filesystem::path> folders;
    std::vector<StagedFile> files;

    bool operator==(const Plan&) const = default;
};

// The plan names the staging folders it was written for: it holds only
// while they are the very folders Zelvo made.
std::string PlanText(const Plan& plan);
// Nothing for a text that is not a whole plan.
std::optional<Plan> ParsePlan(std::string text);

// The other staging folders, below the target.
std::string RootsText(const std::vector<std::filesystem::path>& roots);
std::optional<std::vector<std::filesystem::path>> ParseRoots(std::string text);

// What a staging folder holds about itself: its identity, a line of text.
std::string IdentityRecord(const std::string& identity);
