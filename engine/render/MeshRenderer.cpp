#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderPipeline.h"

namespace engine {

void MeshRenderer::OnEnable() { RenderPipeline::AddRenderer(this); }
void MeshRenderer::OnDisable() { RenderPipeline::RemoveRenderer(this); }

}  // namespace engine
