#pragma once

#include <QString>

// Names and notes from the backend as the screen shows them: without the bidirectional controls
// (the embeddings and overrides U+202A–U+202E, the isolates U+2066–U+2069, the marks U+200E,
// U+200F and U+061C). An override in a product name otherwise reverses the text of a tile, so
// "Pils" could read as another product. Letters of right-to-left scripts keep their own direction.
// Printing needs no such step: `encodeTextWithEuro` turns every such character into "?".
QString withoutBidiControls(const QString &text);
