#pragma once

#include <Qt>

// What a list model tells ListCellDelegate about a cell, besides its text (Qt::DisplayRole).
namespace ListCell {

enum Kind {
    Text,      // one line, cut with an ellipsis; ColourRole and BoldRole apply
    Badge,     // a rounded badge: ColourRole is its colour (the ground a light tint of it, or the colour
               // itself under white text with SolidRole), IconRole an icon (a solid one without: a dot)
    Actions,   // ActionsRole: the icons to show ("edit", "delete"); none shows "—", and an entry "—" is a
               // dash in its own place that answers no click
    Thumbnail, // PathRole a picture file shown as a small square (a disc with RoundRole) before the text;
               // without a picture IconRole's icon when given
    Check,     // an empty, faded check box without function
};

enum Role {
    KindRole = Qt::UserRole + 100,
    ColourRole,  // QColor
    BoldRole,    // bool
    IconRole,    // QString: an AppIcons name
    ActionsRole, // QStringList
    PathRole,    // QString: a local picture file, or empty for none
    SolidRole,   // bool: a badge filled with its colour
    RoundRole,   // bool: a round thumbnail
    ActionTipsRole, // QStringList: the tooltip of each action of ActionsRole, in its order
    ActionColoursRole, // QVariantList of QColor: the colour of each action of ActionsRole, in its order;
                       // without it an action's colour follows its name
};

} // namespace ListCell
