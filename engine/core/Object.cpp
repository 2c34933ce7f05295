/*
 * Ids count up from 1; the token outlives the object while Refs share it.
 */
#include "engine/core/Object.h"

namespace tq {
namespace {
std::uint64_t g_nextId = 1;
}

Object::Object() : m_token(std::make_shared<Object*>(this)), m_instanceId(g_nextId++) {}

Object::~Object() { *m_token = nullptr; }

} // namespace tq
