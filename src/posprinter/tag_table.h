// The table of the tag language as the printer component knows it: every tag in its
// fixed order with its help text and kind. Called once per component; no state.
#pragma once

namespace mesaflux::posprinter {

class TTagProcessor;

// Appends the 77 entries of the tag language to `AProcessor`'s table.
void PreencherTabelaTags(TTagProcessor& AProcessor);

}  // namespace mesaflux::posprinter
