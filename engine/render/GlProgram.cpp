/*
 * Turns a pair of GLSL sources into one linked program object and owns its id. Build compiles the
 * vertex stage, then the fragment stage, links both and hands back a move-only owner, or an error
 * carrying the driver's log. The binding helpers then connect the program's blocks and samplers to
 * numbered slots by name, skipping names it lacks. Every step that reaches GL, deletion included,
 * needs the context current.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/GlHeaders.h"

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <utility>

namespace tq {
namespace {

// Precision statements are required by GLSL ES and accepted (without effect) by desktop GLSL.
constexpr std::string_view kPrelude =
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";

// The length GL reports counts the terminating null, so a log of "bad\n" gives 5 and is trimmed to
// 3 characters. A length of 0 still gets a one-byte buffer and ends as an empty string.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

Result<GLuint> Compile(std::string_view name, GLenum stage, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  const std::string text = std::string(GlProgram::kVersionLine) + std::string(kPrelude) + std::string(source);
  const char* pointer = text.c_str();
  glShaderSource(shader, 1, &pointer, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    return Error{fmt::format("shader '{}' ({}): {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log)};
  }
  return shader;
}

} // namespace

GlProgram::~GlProgram() {
  if (m_id) glDeleteProgram(m_id);
}

GlProgram::GlProgram(GlProgram&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  // Without this check a self-move would delete the program and keep its dead id.
  if (this != &other) {
    if (m_id) glDeleteProgram(m_id);
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

Result<GlProgram> GlProgram::Build(std::string_view name, std::string_view vertexSource,
                                   std::string_view fragmentSource) {
  auto vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  if (!vs) return Error{vs.ErrorMessage()};
  auto fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (!fs) {
    // Shader ids are plain integers with no owner, so the vertex shader is freed by hand here.
    glDeleteShader(vs.Value());
    return Error{fs.ErrorMessage()};
  }
  // From here the local owns the id: a failed link reads the log first, then the destructor
  // deletes the program on return.
  GlProgram program;
  program.m_id = glCreateProgram();
  glAttachShader(program.m_id, vs.Value());
  glAttachShader(program.m_id, fs.Value());
  glLinkProgram(program.m_id);
  // Detached, the shaders are deleted now rather than with the program: a driver keeps each
  // attached shader's source and compiled form for a relink we never do.
  glDetachShader(program.m_id, vs.Value());
  glDetachShader(program.m_id, fs.Value());
  glDeleteShader(vs.Value());
  glDeleteShader(fs.Value());
  GLint ok = GL_FALSE;
  glGetProgramiv(program.m_id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) return Error{fmt::format("shader '{}' (link): {}", name, InfoLog(program.m_id, true))};
  return program;
}

int GlProgram::Uniform(const char* uniformName) const { return glGetUniformLocation(m_id, uniformName); }

void GlProgram::BindBlock(const char* blockName, std::uint32_t binding) const {
  const GLuint index = glGetUniformBlockIndex(m_id, blockName);
  // A block binding is set on the program by id, so the current program stays as it was.
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(m_id, index, binding);
}

void GlProgram::BindSampler(const char* samplerName, int unit) const {
  const int location = Uniform(samplerName);
  // Returns before glUseProgram, so a missing sampler leaves the current program unchanged.
  // glUniform1i writes to the current program, hence the switch below.
  if (location < 0) return;
  glUseProgram(m_id);
  glUniform1i(location, unit);
}

} // namespace tq
