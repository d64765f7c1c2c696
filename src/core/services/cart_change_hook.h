#pragma once

#include <functional>

// Called after a cart change the backend has accepted, so that cached views of the open carts
// (the map data of the table map and the kitchen monitor) load again. Empty: nobody listens.
using CartChangeHook = std::function<void()>;
