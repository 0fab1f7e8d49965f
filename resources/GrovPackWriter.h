#pragma once
// The pack writer's in-memory tree, built from a folder walk before anything is written.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "resources/GrovPack.h"

namespace orv {

/// A folder of the tree. The root has an empty name and no parent.
struct GrovPack::DirectoryNode {
    uint64_t entryPosition = 0;  ///< header position of this folder's listing entry (0 before)
    std::string name;            ///< own name followed by '/'
    DirectoryNode* parent = nullptr;
    std::vector<DirectoryNode*> subdirectories;  ///< walk order
    std::vector<FileNode*> files;                ///< walk order

    /// Path below the pack root, ending in '/' ("" for the root).
    std::string RelativePath() const;
};

/// A file of the tree.
struct GrovPack::FileNode {
    uint64_t entryPosition = 0;  ///< header position of this file's listing entry
    std::string name;            ///< own name
    DirectoryNode* parent = nullptr;

    /// Path below the pack root, for example "Shaders/Vertex/x.shader".
    std::string RelativePath() const;
    /// The text after the last '.' of a file name; empty when there is no '.'.
    static std::string GetExtension(const std::string& name);
};

/// Owns every node; node addresses stay fixed while nodes are added.
struct GrovPack::PackTree {
    std::string rootPath;  ///< the source folder, always ending in '/'
    DirectoryNode root;
    std::deque<DirectoryNode> directories;  ///< all but the root, in creation order
    std::deque<FileNode> files;             ///< in creation order, which is header order

    DirectoryNode* AddDirectory(const std::string& name, DirectoryNode* parent);
    FileNode* AddFile(const std::string& name, DirectoryNode* parent);
    /// The node's path on the disk: root path followed by its relative path.
    std::string FullPath(const DirectoryNode& node) const { return rootPath + node.RelativePath(); }
    std::string FullPath(const FileNode& node) const { return rootPath + node.RelativePath(); }
};

}  // namespace orv
