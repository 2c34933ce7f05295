#pragma once
// Builds scenes and template copies from their JSON files.
//
// Scene file: {"name": "Garage", "objects": [<object>...]}
// Object:     {"name", "tag", "layer" (0..31), "active", "position" [x,y,z],
//              "rotation" [x,y,z] degrees or [x,y,z,w] or {"euler": [...]}, "scale" [x,y,z] or n,
//              "components": [{"type": "Activity", "<Field>": <value>, ...}], "children": [...]}
// Template:   {"template": "Car", "name", "active", "position", "rotation", "scale",
//              "override": {"<path>#<Type>": {"<Field>": <value>}, "<path>": {"active": false,
//                           "components": [<added>...], "children": [<added>...]}},
//              "components": [...], "children": [...]}
// References: {"ref": "Root/Child"} or {"ref": "Root/Child#Type"}; inside a template file the
// first name is the template's root object. Field values: see engine/reflect/FieldCodec.h.
//
// Everything is resolved before anything runs: any error (unknown type or field, wrong value
// type, dangling reference, unknown operation or argument in an event list) is reported with the
// file and JSON path, all errors of a file together, and nothing of the file is kept.

#include "engine/core/Result.h"
#include "engine/core/Scene.h"
#include "engine/io/Template.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tq {

class Transform;

class SceneLoader {
public:
  /// Every error of a failed load, each "file: /json/path: message".
  using Errors = std::vector<std::string>;

  /// Loads a whole scene file.
  static Result<std::unique_ptr<Scene>> LoadFile(const std::filesystem::path& file, std::string name, int buildIndex,
                                                 Errors* errors = nullptr);
  /// Builds a scene from a parsed document; `file` names it in errors.
  static Result<std::unique_ptr<Scene>> Load(const nlohmann::json& doc, const std::string& file, std::string name,
                                             int buildIndex, Errors* errors = nullptr);
  /// Builds a template on its own (the check command); the result is discarded.
  static Result<void> CheckTemplate(const Template& t, Errors* errors = nullptr);

  /// Copies a template into the running scene, under `parent` when given (local placement kept),
  /// named "<template name>(Clone)". Logs the errors and returns nullptr when it cannot be built.
  static GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
  /// Loads the template by resource name and instantiates it.
  static GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);

  // Staged loading, used by asynchronous scene loads: one stage per frame.
  explicit SceneLoader(std::filesystem::path file, std::string name, int buildIndex);
  ~SceneLoader();
  /// Runs the next stage; returns false when no stage is left. Progress is 0..0.9.
  bool Step();
  float Progress() const;
  bool Failed() const { return !m_errors.empty(); }
  const Errors& GetErrors() const { return m_errors; }
  /// The built scene once every stage passed.
  std::unique_ptr<Scene> TakeScene();

private:
  struct Build;
  std::filesystem::path m_file;
  std::string m_name;
  int m_buildIndex;
  int m_stage = 0;
  nlohmann::json m_doc;
  std::unique_ptr<Build> m_build;
  Errors m_errors;
};

} // namespace tq
