#pragma once

// In a single-selection tree or list, the item under the focus frame and the
// selected item are one. Qt makes an item current without selecting it when
// a view gets the focus, and Home or End on the item that is already current
// select nothing: a keyboard user would see the focus frame on an item that
// Delete or the toolbar does not act on.

class QAbstractItemView;

namespace sharedsource {

// From now on view selects its current item whenever it gets the focus or
// its current item moves, while it is in single-selection mode. For views
// that keep their model (item widgets).
void SelectCurrentItemAlways(QAbstractItemView &view);

} // namespace sharedsource
