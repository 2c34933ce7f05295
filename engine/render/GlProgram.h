#pragma once
// One linked GLSL program of the GL backend. Sources are written without a version line; the
// line is added here ("#version 330 core" on the desktop, "#version 300 es" on GLES), which is
// the only difference the shaders have between the two.

#include "engine/core/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

class GlProgram {
public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;

  /// The line every shader starts with.
  static constexpr std::string_view kVersionLine = "#version 330 core\n";

  /// Compiles and links; the error names `name`, the stage and the driver's log. Needs a current
  /// GL context.
  static Result<GlProgram> Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);

  std::uint32_t Id() const { return m_id; }
  /// Uniform location, or -1 when the program has no such (active) uniform.
  int Uniform(const char* uniformName) const;
  /// Binds the uniform block `blockName` to binding point `binding` when the program uses it.
  void BindBlock(const char* blockName, std::uint32_t binding) const;
  /// Sets sampler uniform `samplerName` to texture unit `unit` (makes the program current).
  void BindSampler(const char* samplerName, int unit) const;

private:
  std::uint32_t m_id = 0;
};

} // namespace tq
