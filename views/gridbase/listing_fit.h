// Where a printed listing's rows end: a line wider than the page goes on in further rows,
// broken after a blank where the row has one, else where the page ends.
#pragma once

#include "views/gridbase/listing_layout.h"

class QFont;
class QPaintDevice;

// Measures in the fonts the rows print in, on `device`, against `width` device units.
ListingFit ListingFitFor(const QPaintDevice& device, int width, const QFont& body,
                         const QFont& section, const QFont& comment);
