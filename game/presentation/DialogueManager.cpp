/*
 * Runs one conversation at a time as a queue of lines. StartDialogue copies the settings, opens
 * the box and close-up through Dialoging, fills AllDialogues and calls DisplayNextSentence, which
 * then runs once per continue press. Each call pops a line, restarts the TypeSentence routine on
 * it and fires the line's events; a call on an empty queue ends the conversation. Init must run
 * before the first line, as it stores the HUD and the label's own alignment.
 */
#include "game/presentation/DialogueManager.h"

#include "engine/animation/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/localization/RtlText.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SceneSearch.h"
#include "game/core/UIManager.h"
#include "game/presentation/DialogueActor.h"

#include <utility>

namespace {

// Characters belong to the player module; their operations are reached by name so a speaker or
// an action trigger of any kind that has them will do.
void CallByName(tq::Behaviour& target, std::string_view operation) {
  const tq::TypeInfo* type = tq::TypeRegistry::Get().TypeOf(target);
  // ArgKind::None limits the match to operations without an argument; one that takes an argument
  // counts as missing and is logged.
  const tq::Operation* op = type ? type->FindOperation(operation, tq::ArgKind::None) : nullptr;
  if (!op) {
    tq::Log::Error("DialogueManager: '{}' ({}) has no operation {}()", target.GetGameObject().Name(),
                   type ? type->name : std::string("unregistered"), operation);
    return;
  }
  op->invoke(target, tq::Arg{});
}

// Right-to-left lines break in reading order before they are reordered, so the box's own
// wrapping never puts the first words on the last line.
constexpr int kRtlLineLength = 46;

std::string Displayed(std::string_view text) {
  tq::RtlFixOptions options;
  options.maxLineLength = kRtlLineLength;
  return tq::RtlText::HasRightToLeft(text) ? tq::RtlText::Fix(text, options) : std::string(text);
}

// The same anchor with left and right swapped, for lines read from the right.
tq::TextAnchor Mirrored(tq::TextAnchor anchor) {
  // Relies on anchors being numbered in rows of three, left to right: 3 becomes 3 - 0 + 2 = 5, 5
  // becomes 5 - 2 + 0 = 3, and the middle 4 stays 4.
  const int i = static_cast<int>(anchor);
  return static_cast<tq::TextAnchor>(i - i % 3 + (2 - i % 3));
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the number of continuation bytes. 0xC3 0xA9 has one, so 0x03 shifted by
    // six bits plus 0x29 gives U+00E9.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    size_t j = 1;
    // A sequence cut off by the end of the string stops here, so no read goes past the text.
    for (; j <= static_cast<size_t>(extra) && i + j < utf8.size(); ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
    i += j;
    // Code points above the 16-bit range take two units: U+1F600 leaves 0xF600, which splits into
    // 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// A high surrogate whose partner has not been typed yet shows as nothing.
std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00) {
      if (i + 1 >= text.size()) break;
      // Joins the pair again, 0xD83D and 0xDE00 giving U+1F600; the increment skips the low half
      // so that it isn't encoded a second time.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

} // namespace

DialogueManager* DialogueManager::Instance() { return FoundInstance(); }

void DialogueManager::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&DialogueManager::Init>(*this);
}

void DialogueManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

// The label's alignment must be read before a right-to-left line is shown, since
// DisplayNextSentence overwrites it on the label and mirrors from this stored value.
void DialogueManager::Init() {
  AllDialogues.clear();
  UI = tq::Ref<UIManager>(UIManager::Instance());
  if (tq::Text* label = dialogueText.Get()) m_lineAlignment = label->alignment;
}

// A null speaker gives an empty name silently; a speaker that is no DialogueActor gives an empty
// name and a warning.
std::string DialogueManager::SpeakerName(tq::Behaviour* speaker) {
  if (!speaker) return {};
  if (auto* actor = dynamic_cast<DialogueActor*>(speaker)) {
    if (auto translated = tq::Localization::TryTranslate(actor->CharacterName)) return Displayed(*translated);
    return Displayed(actor->CharacterName);
  }
  tq::Log::Warning("DialogueManager: speaker '{}' has no CharacterName", speaker->GetGameObject().Name());
  return {};
}

void DialogueManager::StartDialogue(const Dialogues& dialogues) {
  // Checked before anything is assigned, so a refused conversation leaves the current one
  // untouched.
  if (!dialogues.Focus) {
    tq::Log::Error("There is No Focus For Dialogue");
    return;
  }
  BlendModeStart = dialogues.BlendModeStart;
  BlendModeEnd = dialogues.BlendModeEnd;
  m_Character = dialogues.Human;
  currentDialogue = dialogues;
  Focus = dialogues.Focus;
  filedOfView = dialogues.FiledOfview;
  defaultState = dialogues.AtEndDefaultState;
  // Dialoging reads Focus and filedOfView, so both must be set by now.
  Dialoging(true);
  if (nameText) nameText->SetText(SpeakerName(dialogues.Human.Get()));
  AllDialogues.clear();
  for (const Dialogue& line : dialogues.dialogue) AllDialogues.push_back(line);
  BlendModeChange(BlendModeStart);
  // With no lines at all, this call finds the queue empty and ends the conversation at once.
  DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
  // A conversation of three lines takes three presses: StartDialogue shows the first, two presses
  // show the others, the third lands here. The speaker is reset only on this path, not when
  // EndDialogue is called directly.
  if (AllDialogues.empty()) {
    if (defaultState && m_Character) CallByName(*m_Character, "SetDefaultState");
    EndDialogue();
    return;
  }
  // A press during typing drops the rest of that line; without the stop, two routines would write
  // to the same label.
  StopAllRoutines();
  // Taken out of the queue before its events fire, so a handler that refills or clears
  // AllDialogues can't touch the line in use.
  const Dialogue line = std::move(AllDialogues.front());
  AllDialogues.pop_front();
  const auto translated = tq::Localization::TryTranslate(line.sentences);
  const std::string text = translated ? *translated : line.sentences;
  if (tq::Text* label = dialogueText.Get())
    label->alignment = tq::RtlText::HasRightToLeft(text) ? Mirrored(m_lineAlignment) : m_lineAlignment;
  StartRoutine(TypeSentence(ToUtf16(text)));
  if (line.Actions) CallByName(*line.Actions, "SetAction");
  line.TriggerEvents.Invoke();
}

void DialogueManager::EndDialogue() {
  BlendModeChange(BlendModeEnd);
  Dialoging(false);
  // Fired last, so its handlers see isDialoging false and the HUD already out of focus mode.
  currentDialogue.DialogueEndEvent.Invoke();
}

void DialogueManager::Dialoging(bool IsDialoging) {
  isDialoging = IsDialoging;
  if (tq::VirtualCamera* camera = Focus.Get()) {
    camera->FieldOfView = filedOfView;
    camera->GetGameObject().SetActive(IsDialoging);
    camera->Priority = IsDialoging ? kOpenPriority : kClosedPriority;
  }
  if (UIManager* ui = UI.Get())
    ui->Focus(IsDialoging);
  else
    tq::Log::Warning("DialogueManager: no UIManager to put into focus mode (Init not run, or no HUD)");
  if (tq::Animator* box = DialogueBoxAnimator.Get()) box->SetBool("IsOpen", IsDialoging);
}

// The camera rig's blend change comes down to the brain's default blend; the brain is reached
// directly so conversations work in scenes with a bare camera too.
void DialogueManager::BlendModeChange(const tq::CameraBlendDefinition& blend) {
  if (tq::CameraBrain* brain = SceneSearch::FindComponent<tq::CameraBrain>()) brain->SetDefaultBlend(blend);
}

// Takes the sentence by value because the routine outlives the temporary passed by
// DisplayNextSentence. A line of ten units is complete after ten frames.
tq::Routine DialogueManager::TypeSentence(std::u16string sentence) {
  tq::Text* label = dialogueText.Get();
  if (!label) co_return;
  label->SetText("");
  for (size_t shown = 1; shown <= sentence.size(); ++shown) {
    co_await tq::NextFrame{};
    // Fetched again after each wait, as the label may have been destroyed in the meantime.
    if (!(label = dialogueText.Get())) co_return;
    // The whole prefix is converted afresh each frame, because reordering and line breaks of
    // right-to-left text depend on everything shown so far.
    label->SetText(Displayed(ToUtf8(std::u16string_view(sentence).substr(0, shown))));
  }
}

void DialogueManager::Reflect(tq::TypeRegistry& r) {
  r.Register<DialogueManager, tq::Behaviour>("DialogueManager")
      .Field("InitFromGameManager", &DialogueManager::InitFromGameManager)
      .Field("nameText", &DialogueManager::nameText)
      .Field("dialogueText", &DialogueManager::dialogueText)
      .Field("DialogueBoxAnimator", &DialogueManager::DialogueBoxAnimator)
      .Op("Init", &DialogueManager::Init)
      .Op("DisplayNextSentence", &DialogueManager::DisplayNextSentence)
      .Op("EndDialogue", &DialogueManager::EndDialogue);
}
