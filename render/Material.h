#pragma once
// A material: one pipeline and what its shaders read — a descriptor set per set number, a
// texture per sampler, a buffer per user uniform block and the push-constant bytes.
//
//     sptr<Material*> mat(new Material("water", Graphics::GetPipeline("water")));
//     mat->SetTexture("mainTex", texture, true).SetPushConstantFloat("level", 0.5f);
//
// Everything a material knows about its shader comes from the pipeline's reflection records.
// Descriptor writes are queued and land at the next frame's descriptor flush. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/EngineResource.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "gpu/DescriptorPool.h"

namespace vk {
class Buffer;
}

namespace orv {

class Pipeline;
class RenderTexture;
class Texture;

class Material : public resources::EngineResource {
public:
    /// Most descriptor sets a material can hold.
    static constexpr uint32_t kMaxSets = 32;
    /// `cameraSetIndex` of a pipeline without the ORV_CAMERA block.
    static constexpr uint8_t kNoCameraSet = 255;
    /// Bit of `frameFlags`: the camera-block descriptor was written this frame.
    static constexpr uint8_t kCameraWritten = 1;

    /// One descriptor set of the material, by set number.
    struct DescriptorSetRecord {
        DescriptorSetHandle handle;     ///< the material's own set, or the pipeline's shared one
        uint8_t set = 0;                ///< set number in the shaders
        uint8_t materialResources = 1;  ///< 1: holds the material's blocks or samplers; 0: an engine set
        uint8_t owned = 1;              ///< 1: allocated here and freed by the destructor
    };

    /// One combined image sampler of the pipeline and what it shows.
    struct TextureBinding {
        int32_t binding = 0;
        uint8_t set = 0;                ///< set number
        sptr<Texture*> texture;         ///< empty after a texture was removed (white is shown)
    };

    /// A material named "unnamed" on `pipeline`; a null pipeline is logged and replaced by the
    /// missing-shader pipeline.
    explicit Material(Pipeline* pipeline);
    /// A material called `name` on `pipeline`. More than 32 descriptor sets is fatal.
    Material(const std::string& name, Pipeline* pipeline);
    /// A fresh material on the source's pipeline with the source's name: white textures, zero
    /// buffers, zeroed push constants and descriptor sets of its own.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;
    /// Frees the owned sets and stops sampling any render texture.
    ~Material();

    /// A new copy of the default material.
    static sptr<Material*> CreateDefault();

    /// Binds `texture` to the sampler called `name` (the sRGB or the UNORM view); an empty
    /// handle shows white. An unknown name is logged (not on the missing-shader pipeline).
    Material& SetTexture(const std::string& name, sptr<Texture*> texture, bool srgb = true);
    /// The same for the first sampler at binding number `binding`.
    Material& SetTexture(int32_t binding, sptr<Texture*> texture, bool srgb = true);
    /// The texture bound to the sampler called `name`; empty when none is or the name is unknown.
    sptr<Texture*> GetTexture(const std::string& name);
    /// The texture of the first texture binding at binding number `binding`, or empty.
    sptr<Texture*> GetTexture(int32_t binding);
    /// Set number and binding of the first sampler called `name`, or -1 and -1.
    void FindBinding(const std::string& name, int32_t& set, int32_t& binding) const;

    /// Binds `buffer` (not owned; null = the zero buffer) to the user block called `name`.
    Material& SetBuffer(const std::string& name, vk::Buffer* buffer);
    /// The buffer bound to the block called `name`; null for the zero buffer or an unknown name.
    vk::Buffer* GetBuffer(const std::string& name);

    /// Push constants by member name, little-endian at the member's offset. Setters refuse a
    /// write past the block whole; colours are stored linear (sRGB in, sRGB out). Getters give
    /// zero for unknown names and for reads past the block.
    Material& SetPushConstantInt(const std::string& name, int32_t value);
    Material& SetPushConstantFloat(const std::string& name, float value);
    Material& SetPushConstantColor(const std::string& name, const Color& value);
    Material& SetPushConstantVector2(const std::string& name, const Vector2& value);
    Material& SetPushConstantVector3(const std::string& name, const Vector3& value);
    Material& SetPushConstantVector4(const std::string& name, const Vector4& value);
    int32_t GetPushConstantInt(const std::string& name) const;
    float GetPushConstantFloat(const std::string& name) const;
    Color GetPushConstantColor(const std::string& name) const;
    Vector2 GetPushConstantVector2(const std::string& name) const;
    Vector3 GetPushConstantVector3(const std::string& name) const;
    Vector4 GetPushConstantVector4(const std::string& name) const;

    /// Makes the error material ("errorMat") and the default material (".engine/color_sprite")
    /// (start-up).
    static void Init();
    /// Releases both (shutdown).
    static void Shutdown();

    /// Shown where a renderer has no material; from Init to Shutdown.
    static sptr<Material*> errorMaterial;
    /// The source of CreateDefault; from Init to Shutdown.
    static sptr<Material*> defaultMaterial;

    uint8_t frameFlags = 0;                   ///< kCameraWritten
    std::vector<DescriptorSetRecord> sets;    ///< sorted by set number
    uint8_t cameraSetIndex = kNoCameraSet;    ///< index in `sets` of the ORV_CAMERA set
    std::vector<vk::Buffer*> buffers;         ///< per user block of the pipeline; not owned
    std::vector<uint8_t> pushConstants;       ///< the pipeline's block, zero-filled; empty when it has none
    std::vector<TextureBinding> textures;     ///< per sampler of the pipeline
    std::string name = "unnamed Material";
    Pipeline* pipeline = nullptr;             ///< never null after construction; not owned

private:
    void Build(Pipeline* requested, const std::string& requestedName);
    void AllocateSets();
    void BindDefaultTextures();
    void BindDefaultBuffers();
    /// Index in `sets` of set number `set`, 0 when there is none.
    size_t RecordOf(uint8_t set) const;
    bool IsMissingShader() const;
    Material& SetTextureAt(int32_t binding, uint8_t set, sptr<Texture*> texture, bool srgb);
    void BindTexture(int32_t binding, Texture* texture, uint8_t set, bool srgb);
    void WriteImageDescriptor(int32_t binding, VkImageView view, VkSampler sampler, uint8_t set,
                              RenderTexture* renderTexture);
    template <class T>
    void WritePushConstant(const std::string& memberName, const T& value);
    template <class T>
    T ReadPushConstant(const std::string& memberName) const;
};

}  // namespace orv
