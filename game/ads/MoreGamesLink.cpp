/*
 * Forwards the registered Open operation to AddsCalling::More_Games and keeps no state of its own.
 */
#include "game/ads/MoreGamesLink.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AddsCalling.h"

void MoreGamesLink::Open() { AddsCalling::More_Games(); }

void MoreGamesLink::Reflect(tq::TypeRegistry& r) {
  r.Register<MoreGamesLink, tq::Behaviour>("MoreGamesLink").Op("Open", &MoreGamesLink::Open);
}
