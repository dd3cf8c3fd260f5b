#pragma once
// The carrier watch and the last step of every call.
namespace core {

struct Door;

void CheckCarrier(Door& door);
[[noreturn]] void ShutDown(Door& door);

}  // namespace core
