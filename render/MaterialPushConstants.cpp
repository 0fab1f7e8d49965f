// Typed access to a material's push-constant bytes by member name. The bytes are pushed whole
// by the draw recording; nothing here touches the GPU or allocates.
#include <array>
#include <cstring>

#include "core/Log.h"
#include "core/StringUtil.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"

namespace orv {

namespace {

using Floats2 = std::array<float, 2>;
using Floats3 = std::array<float, 3>;
using Floats4 = std::array<float, 4>;

// The one member lookup of writers and readers alike. Names compare as C strings: the shader's
// member names and the callers' texts end at their first zero byte.
const ShaderPushConstantInfo* FindMember(const Pipeline* pipeline, const std::string& name) {
    if (pipeline == nullptr) return nullptr;
    for (const ShaderPushConstantInfo& member : pipeline->pushConstants)
        if (StrEqual(member.name.c_str(), name.c_str())) return &member;
    return nullptr;
}

}  // namespace

// The bound is the whole block, not the member: a wide value written into a narrow member
// overwrites the members after it, as the shader layout allows.
template <class T>
void Material::WritePushConstant(const std::string& memberName, const T& value) {
    if (const ShaderPushConstantInfo* member = FindMember(pipeline, memberName)) {
        if (size_t(member->offset) + sizeof(T) > pushConstants.size()) {
            LogError("out of bounds write attempt to push constant '" + memberName + "'");
            return;
        }
        std::memcpy(pushConstants.data() + member->offset, &value, sizeof(T));
        return;
    }
    if (pipeline == Graphics::missingShaderPipeline) return;
    LogError("Tried to set value of push constant '" + memberName + "', which doesn't exist.");
}

// A read that would run past the block (a wide type read from the last member) gives zero
// instead of bytes beyond it.
template <class T>
T Material::ReadPushConstant(const std::string& memberName) const {
    T value{};
    const ShaderPushConstantInfo* member = FindMember(pipeline, memberName);
    if (member == nullptr) {
        if (pipeline != nullptr)
            LogError("Tried to retrieve value of push constant '" + memberName + "', which doesn't exist.");
        return value;
    }
    if (size_t(member->offset) + sizeof(T) <= pushConstants.size())
        std::memcpy(&value, pushConstants.data() + member->offset, sizeof(T));
    return value;
}

Material& Material::SetPushConstantInt(const std::string& memberName, int32_t value) {
    WritePushConstant(memberName, value);
    return *this;
}

Material& Material::SetPushConstantFloat(const std::string& memberName, float value) {
    WritePushConstant(memberName, value);
    return *this;
}

Material& Material::SetPushConstantColor(const std::string& memberName, const Color& value) {
    const Color linear = value.ToLinear();
    WritePushConstant(memberName, Floats4{linear.r, linear.g, linear.b, linear.a});
    return *this;
}

Material& Material::SetPushConstantVector2(const std::string& memberName, const Vector2& value) {
    WritePushConstant(memberName, Floats2{value.x, value.y});
    return *this;
}

Material& Material::SetPushConstantVector3(const std::string& memberName, const Vector3& value) {
    WritePushConstant(memberName, Floats3{value.x, value.y, value.z});
    return *this;
}

Material& Material::SetPushConstantVector4(const std::string& memberName, const Vector4& value) {
    WritePushConstant(memberName, Floats4{value.x, value.y, value.z, value.w});
    return *this;
}

int32_t Material::GetPushConstantInt(const std::string& memberName) const {
    return ReadPushConstant<int32_t>(memberName);
}

float Material::GetPushConstantFloat(const std::string& memberName) const {
    return ReadPushConstant<float>(memberName);
}

Color Material::GetPushConstantColor(const std::string& memberName) const {
    const Floats4 v = ReadPushConstant<Floats4>(memberName);
    return Color(v[0], v[1], v[2], v[3]).ToSrgb();
}

Vector2 Material::GetPushConstantVector2(const std::string& memberName) const {
    const Floats2 v = ReadPushConstant<Floats2>(memberName);
    return {v[0], v[1]};
}

Vector3 Material::GetPushConstantVector3(const std::string& memberName) const {
    const Floats3 v = ReadPushConstant<Floats3>(memberName);
    return {v[0], v[1], v[2]};
}

Vector4 Material::GetPushConstantVector4(const std::string& memberName) const {
    const Floats4 v = ReadPushConstant<Floats4>(memberName);
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace orv
