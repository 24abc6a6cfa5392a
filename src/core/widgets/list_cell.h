#pragma once

#include <Qt>

// What a list model tells ListCellDelegate about a cell, besides its text (Qt::DisplayRole).
namespace ListCell {

enum Kind {
    Text,      // one line, cut with an ellipsis; ColourRole and BoldRole apply
    Badge,     // a rounded badge: ColourRole is its colour (the ground a light tint of it), IconRole an icon
    Actions,   // ActionsRole: the icons to show ("edit", "delete"); none shows "—", and an entry "—" is a
               // dash in its own place that answers no click
    Thumbnail, // PathRole a picture file shown as a small square before the text
    Check,     // an empty, faded check box without function
};

enum Role {
    KindRole = Qt::UserRole + 100,
    ColourRole,  // QColor
    BoldRole,    // bool
    IconRole,    // QString: an AppIcons name
    ActionsRole, // QStringList
    PathRole,    // QString: a local picture file, or empty for none
};

} // namespace ListCell
