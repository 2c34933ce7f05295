#pragma once
// A native dialog to show: the rate-us dialog, a yes/no dialog or a message box.

#include <string>

namespace tq {

enum class DialogKind { Rate, YesNo, Message };

/// What the player chose in the rate dialog.
enum class RateResult { Rated, RemindLater, Declined };

struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  std::string title;
  std::string message;
  std::string link; ///< the rate dialog's store page, opened when the player rates
};

} // namespace tq
