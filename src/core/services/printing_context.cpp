/*
 * Stores the pieces before handing the context itself to the selection service it owns.
 */
#include "core/services/printing_context.h"

#include "core/services/printer_selection_service.h"

// The selection service receives a context whose pieces are already stored, because `_pieces` is
// declared before `_selection`.
PrintingContext::PrintingContext(Pieces pieces, QObject *parent)
    : QObject(parent), _pieces(std::move(pieces)), _selection(std::make_unique<PrinterSelectionService>(*this)) {}

PrintingContext::~PrintingContext() = default;
