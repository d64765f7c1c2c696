#pragma once

class FakeBackend;

// Registers every endpoint of the demo backend on `backend`, working on its state (seeded from
// the fixtures). Each area of the backend has its own file; this calls them all.
void installDemoRoutes(FakeBackend &backend);

void installSettingsRoutes(FakeBackend &backend);
void installCheckoutRoutes(FakeBackend &backend);
void installCustomerRoutes(FakeBackend &backend);
// Areas of the demo backend.
void installAuthRoutes(FakeBackend &backend); // "/api/pos/login", "/api/pos/me"
void installPrintingRoutes(FakeBackend &backend); // "/api/pos/company-logo"
