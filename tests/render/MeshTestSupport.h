#pragma once
// Meshes without a device: buffer calls that only mark the handles created or freed and keep
// a log, logged errors, and small vertex arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/memory/Buffer.h"
#include "render/Mesh.h"

namespace orv::test {

/// Mesh::bufferCalls for tests without a GPU. `log` holds "create <type> <bytes>",
/// "write <bytes>" and "free" in call order; `written` the bytes of the last write.
struct FakeMeshBuffers {
    static inline std::vector<std::string> log;
    static inline std::vector<uint8_t> written;

    static void Create(uint32_t size, vk::Buffer* buffer, uint8_t type) {
        buffer->Resource()->flags &= static_cast<uint8_t>(~vk::BufferResource::kNull);
        buffer->Resource()->size = size;
        log.push_back("create " + std::to_string(type) + " " + std::to_string(size));
    }
    static void Write(vk::Buffer*, uint32_t, uint32_t size, const void* data) {
        written.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        log.push_back("write " + std::to_string(size));
    }
    static void Free(vk::Buffer* buffer) {
        buffer->Resource()->flags |= vk::BufferResource::kNull;
        buffer->Resource()->size = 0;
        log.push_back("free");
    }
};

/// Installs the fake buffer calls for the test's duration.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        saved = Mesh::bufferCalls;
        Mesh::bufferCalls = {&FakeMeshBuffers::Create, &FakeMeshBuffers::Write, &FakeMeshBuffers::Free};
        FakeMeshBuffers::log.clear();
    }
    void TearDown() override { Mesh::bufferCalls = saved; }

    /// The newest logged error, empty when none was logged.
    static std::string LastError() {
        const auto history = Debug::CopyErrorHistory();
        return history.Count() ? history.At(history.Count() - 1) : std::string();
    }
    /// Forgets the logged errors, so LastError shows only what follows.
    static void ClearErrors() {
        auto lock = Debug::LockErrorHistory();
        Debug::errorHistory = RingBuffer<std::string>(Debug::errorHistory.Capacity());
    }

private:
    Mesh::BufferCalls saved{};
};

/// The bytes of `vertices` as a new[] array a mesh can take over.
template <class T>
uint8_t* NewBytes(const std::vector<T>& vertices) {
    auto* bytes = new uint8_t[vertices.size() * sizeof(T)];
    std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(T));
    return bytes;
}

inline uint32_t* NewIndices(const std::vector<uint32_t>& indices) {
    auto* out = new uint32_t[indices.size()];
    std::memcpy(out, indices.data(), indices.size() * sizeof(uint32_t));
    return out;
}

}  // namespace orv::test
