#pragma once

class FakeBackend;

// The open carts of the demo business, one per seat, kept in state "carts":
// GET/POST/PUT /api/pos/cart, POST /api/pos/cart/clear-seat and POST /api/pos/cart-operations
// (transfer and split, each idempotency key applied once; state "cartOperations" remembers them).
void installCartRoutes(FakeBackend &backend);
