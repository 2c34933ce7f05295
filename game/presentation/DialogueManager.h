#pragma once
// Runs the scene's conversations, one at a time: the dialogue box (speaker name, the line typed
// out one text unit per frame, opened and closed through the box animator's "IsOpen"), the
// close-up camera at priority 20 with its field of view, the camera brain's blends into and out
// of it, and focus mode on the HUD while the box is open.
//
// A scene manager: Instance finds it on demand; Init runs in the hub's init broadcast unless
// InitFromGameManager is false, then at its start. Starting a conversation while one is open
// replaces its lines and settings without closing the first (its end list never fires).

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/TextLayout.h"
#include "game/core/Manager.h"
#include "game/presentation/Dialogues.h"

#include <deque>
#include <string>

namespace tq {
class Animator;
class Text;
class TypeRegistry;
class VirtualCamera;
} // namespace tq

class UIManager;

class DialogueManager final : public Manager<DialogueManager> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr int kOpenPriority = 20; ///< outranks the gameplay camera and the default close-up (11)
  static constexpr int kClosedPriority = 0;

  bool InitFromGameManager = true;
  tq::Ref<tq::Text> nameText;                ///< speaker name in the dialogue box
  tq::Ref<tq::Text> dialogueText;            ///< the line in the dialogue box
  tq::Ref<tq::Animator> DialogueBoxAnimator; ///< opens and closes the box through "IsOpen"

  std::deque<Dialogue> AllDialogues;  ///< lines still to show (created at Init)
  bool isDialoging = false;           ///< true while a conversation is open
  tq::Ref<tq::VirtualCamera> Focus;   ///< close-up of the current conversation
  tq::Ref<UIManager> UI;              ///< cached at Init
  float filedOfView = 22.0f;          ///< field of view of the current conversation, degrees
  bool defaultState = true;           ///< AtEndDefaultState of the current conversation
  tq::Ref<tq::Behaviour> m_Character; ///< speaker of the current conversation
  Dialogues currentDialogue;          ///< the current conversation
  tq::CameraBlendDefinition BlendModeStart;
  tq::CameraBlendDefinition BlendModeEnd;

  /// The scene's dialogue manager, found on demand (nullptr in scenes without one).
  static DialogueManager* Instance();

  /// Set-up: an empty line queue and the HUD. Init broadcast (or start).
  void Init();
  /// Opens `dialogues` and shows its first line; without a focus camera logs
  /// "There is No Focus For Dialogue" and opens nothing. Dialogue triggers.
  void StartDialogue(const Dialogues& dialogues);
  /// Shows the next line, or ends the conversation when none is left. The continue control.
  void DisplayNextSentence();
  /// Closes the conversation: blend back, box closed, control back, end list fired.
  void EndDialogue();

  /// The speaker's name as the box shows it.
  static std::string SpeakerName(tq::Behaviour* speaker);

  void Awake() override;
  void Start() override;

private:
  void Dialoging(bool IsDialoging);
  void BlendModeChange(const tq::CameraBlendDefinition& blend);
  tq::Routine TypeSentence(std::u16string sentence);

  tq::TextAnchor m_lineAlignment = tq::TextAnchor::UpperLeft; // the box's own, for left-to-right lines
};
