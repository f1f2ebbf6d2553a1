#pragma once

class QDomNode;

/// Whether two trees of channel data say the same. Letter case, blanks around texts, decimals that
/// are all zero, the "color" attribute's value and the order of children do not count.
bool compareDomNodes(const QDomNode &a, const QDomNode &b);
