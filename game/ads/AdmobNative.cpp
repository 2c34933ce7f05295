/*
 * Makes the marker component known to the type registry by name, as a Behaviour.
 */
#include "game/ads/AdmobNative.h"

#include "engine/reflect/TypeRegistry.h"

void AdmobNative::Reflect(tq::TypeRegistry& r) { r.Register<AdmobNative, tq::Behaviour>("AdmobNative"); }
