// The floor a game window cannot go below, started the way the game's window host starts: SDL's
// video, a shown 1280x720 window with a 24-bit depth buffer, an OpenGL 3.3 core context, no vsync.
// Each frame is timed like the game's own --stats (from the start of its work to the swap).
//
//   torqway_floor --mode clear --frames 600   # clear and swap
//   torqway_floor --mode quad --frames 600    # plus one full-screen textured quad
//
// Prints the same line as `torqway --stats`, so bench/floor_ratios.py can set them side by side.

#include "engine/app/FrameStats.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kVertex = R"(#version 330 core
out vec2 v_uv;
const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
  vec2 corner = kCorners[gl_VertexID];
  v_uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv); }
)";

struct Options {
  bool quad = false;
  int frames = 600;
  int width = 1280, height = 720;
};

bool Parse(int argc, char** argv, Options& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--mode" && hasValue) {
      const std::string mode = argv[++i];
      if (mode != "clear" && mode != "quad") return false;
      out.quad = mode == "quad";
    } else if (arg == "--frames" && hasValue) {
      out.frames = std::atoi(argv[++i]);
    } else if (arg == "--width" && hasValue) {
      out.width = std::atoi(argv[++i]);
    } else if (arg == "--height" && hasValue) {
      out.height = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return out.frames > 0 && out.width > 0 && out.height > 0;
}

GLuint Compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "torqway_floor: shader: %s\n", log);
    std::exit(1);
  }
  return shader;
}

// A 512x512 checker with a gradient, filtered linearly over the whole window: every pixel is one
// texture lookup, as a full-screen image would be.
GLuint MakeQuadProgram(GLuint& texture) {
  const GLuint program = glCreateProgram();
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  constexpr int size = 512;
  std::vector<unsigned char> pixels(size * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned char* p = &pixels[static_cast<size_t>((y * size + x) * 4)];
      const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
      p[0] = static_cast<unsigned char>(dark ? x / 4 : 255 - x / 4);
      p[1] = static_cast<unsigned char>(dark ? y / 4 : 255 - y / 4);
      p[2] = dark ? 60 : 200;
      p[3] = 255;
    }
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  return program;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: torqway_floor [--mode clear|quad] [--frames N] [--width W] [--height H]\n");
    return 2;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "torqway_floor: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                        options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "torqway_floor: no OpenGL 3.3 core context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);

  GLuint texture = 0, vao = 0, program = 0;
  if (options.quad) {
    program = MakeQuadProgram(texture);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
  }
  tq::FrameStats stats;
  for (int frame = 0; frame < options.frames; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    const auto workStart = tq::FrameStats::Clock::now();
    glClearColor(0.2f, 0.25f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (options.quad) glDrawArrays(GL_TRIANGLES, 0, 6);
    SDL_GL_SwapWindow(window);
    stats.Mark(workStart);
  }
  std::printf("%s\n", stats.Summary().c_str());

  if (options.quad) {
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
