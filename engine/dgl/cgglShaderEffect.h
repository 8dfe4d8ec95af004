// ShaderManager::CGGLShaderEffect: an ".fx" effect as a resource, its text kept so that its
// compiled form can be dropped with the effect context and built again in the next one.
#pragma once

#include "core/resManager.h"
#include "dgl/shaderManager.h"

#include <string>

class CgEffect;
class CgParameter;
class CgTechnique;

class ShaderManager::CGGLShaderEffect : public ShaderManager::ShaderEffect,
                                        public ResourceInstance {
public:
    // Copies the text and tracks the effect; it compiles at restore or SetValidTechnique.
    explicit CGGLShaderEffect(const char* source);
    ~CGGLShaderEffect() override;

    void restore() override;
    void release() override;
    bool SetValidTechnique() override;
    Pass firstPass() override;
    void setPassState(Pass pass) override;
    void resetPassState(Pass pass) override;
    Pass nextPass(Pass pass) override;
    bool setFloat(const char* name, const F32* value) override;
    bool setFloat3(const char* name, F32 x, F32 y, F32 z) override;
    bool setFloat4(const char* name, F32 x, F32 y, F32 z, F32 w) override;
    bool setMatrix(const char* name, const F32* matrix) override;
    bool setSampler(const char* name, U32 glName) override;

    // The technique chosen; null when none validated.
    CgTechnique* technique() const { return mTechnique; }
    bool hasEffect() const { return mEffect != nullptr; }

private:
    bool createEffect();
    // The effect's parameter of the name, or null with a warning.
    CgParameter* findParameter(const char* name);

    std::string mSource; // empty stands for no text
    CgEffect* mEffect = nullptr;
    CgTechnique* mTechnique = nullptr;
};
