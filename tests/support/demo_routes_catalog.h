#pragma once

class FakeBackend;

// GET /api/pos/catalog: the demo business's catalogue (state "catalog").
void installCatalogRoutes(FakeBackend &backend);
