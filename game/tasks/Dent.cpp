/*
 * While IsIncreasing is set, each frame raises the slider, lowers a blend shape's weight on the
 * body and plays the tool, until the slider reaches kComplete and the dent's list fires. `index`
 * alone selects tool, shape and list, so their orders must agree: index 1 means the second tool,
 * shape 1 and OnDentTwoComplete.
 */
#include "game/tasks/Dent.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Slider.h"

// Feeds the stored flag back in, so one RemoveDent call from outside keeps working until another
// call changes it.
void Dent::Update() { RemoveDent(IsIncreasing); }

tq::Animator* Dent::Tool() const {
  // An index outside the list means no tool, and the slider and body are still handled.
  if (index < 0 || index >= static_cast<int>(DentRemover.size())) return nullptr;
  tq::GameObject* tool = DentRemover[static_cast<size_t>(index)].Get();
  return tool ? tool->GetComponent<tq::Animator>() : nullptr;
}

void Dent::RemoveDent(bool b) {
  IsIncreasing = b;
  const float dt = tq::Time::DeltaTime();
  tq::Animator* tool = Tool();
  if (b) {
    if (tq::Slider* slider = DentSlider.Get()) slider->SetValue(slider->Value() + dt * kSliderRate);
    tq::GameObject* body = EffectedBody.Get();
    tq::SkinnedMeshRenderer* mesh = body ? body->GetComponent<tq::SkinnedMeshRenderer>() : nullptr;
    // The shape index has its own bound, since the mesh may have fewer shapes than there are
    // tools.
    if (mesh && index >= 0 && index < mesh->BlendShapeCount())
      mesh->SetBlendShapeWeight(index, mesh->GetBlendShapeWeight(index) - dt * kWeightRate);
    if (tool) {
      tool->SetEnabled(true);
      tool->Play(kPullState);
    }
  } else if (tool) {
    // Disabling the animator stops the pull as soon as the flag drops.
    tool->SetEnabled(false);
  }
  CompeletCheck();
}

void Dent::Index_(int i) { index = i; }

void Dent::CompeletCheck() {
  tq::Slider* slider = DentSlider.Get();
  if (!slider) return;
  const tq::EventList* lists[] = {&OnDentOneComplete, &OnDentTwoComplete, &OnDentThreeComplete, &OnDentForthComplete};
  // Each test reads the slider again: a list that moves `index` on leaves an empty slider behind.
  for (int i = 0; i < 4; ++i)
    if (slider->Value() >= kComplete && index == i) {
      // The list runs while the slider is still full, and the reset follows, so the next dent
      // starts from 0.
      lists[i]->Invoke();
      slider->SetValue(0.0f);
    }
}

void Dent::Reflect(tq::TypeRegistry& r) {
  r.Register<Dent, tq::Behaviour>("Dent")
      .Field("index", &Dent::index)
      .Field("DentSlider", &Dent::DentSlider)
      .Field("IsIncreasing", &Dent::IsIncreasing)
      .Field("EffectedBody", &Dent::EffectedBody)
      .Field("DentRemover", &Dent::DentRemover)
      .Field("OnDentOneComplete", &Dent::OnDentOneComplete)
      .Field("OnDentTwoComplete", &Dent::OnDentTwoComplete)
      .Field("OnDentThreeComplete", &Dent::OnDentThreeComplete)
      .Field("OnDentForthComplete", &Dent::OnDentForthComplete)
      .Op("RemoveDent", &Dent::RemoveDent)
      .Op("Index_", &Dent::Index_)
      .Op("CompeletCheck", &Dent::CompeletCheck);
}
