/*
 * Registers C++ classes and namespaces with QML through small wrapper types that hold no data and
 * no code. Each wrapper points at the real type with a foreign macro and gives the name QML uses
 * for it. The build's type registration reads these macros from moc's output, so nothing here has
 * to be called at run time. Apart from the screen state, the wrapped classes cannot be created
 * from QML: it receives their instances from C++ and may only name their types.
 */
#pragma once
// The player screen's C++ types as QML sees them (module Viremo). They are named here
// rather than in their own headers so those headers stay free of QML declarations.
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/player/casting_controller.h"
#include "apps/iptv_player/screens/player/guide_kinds.h"
#include "apps/iptv_player/screens/player/guide_controller.h"
#include "apps/iptv_player/screens/player/guide_rows_model.h"
#include "apps/iptv_player/screens/player/live_channel_list_controller.h"
#include "apps/iptv_player/screens/player/multi_view_controller.h"
#include "apps/iptv_player/screens/player/parental_gate_controller.h"
#include "apps/iptv_player/screens/player/parental_settings_controller.h"
#include "apps/iptv_player/screens/player/player_area_controller.h"
#include "apps/iptv_player/screens/player/player_focus.h"
#include "apps/iptv_player/screens/player/player_tools_controller.h"
#include "apps/iptv_player/screens/player/rail_dialogs_controller.h"
#include "apps/iptv_player/screens/player/recordings_controller.h"
#include "apps/iptv_player/screens/player/videoclub_controller.h"
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"
#include "apps/iptv_player/screens/player/vod/videoclub_view.h"
#include "apps/iptv_player/screens/player/vod/vod_title_models.h"
#include "apps/iptv_player/screens/shown_channels_model.h"

#include <QtQml/qqml.h>

// The one class here without QML_UNCREATABLE, so QML can instantiate it as an element; it
// therefore has to stay default-constructible.
struct IptvPlayerScreenStateQmlType
{
    // Without Q_GADGET, moc would not record the QML macros that follow, and the type would go
    // unregistered.
    Q_GADGET
    QML_FOREIGN(IptvPlayerScreenState)
    QML_NAMED_ELEMENT(IptvPlayerScreenState)
};

// Uncreatable still leaves the name usable in QML, for instance as the type of a property. The
// text is the message QML reports when a document tries to create the element.
struct ShownChannelsModelQmlType
{
    Q_GADGET
    QML_FOREIGN(ShownChannelsModel)
    QML_NAMED_ELEMENT(ShownChannelsModel)
    QML_UNCREATABLE("made by the screen state")
};

struct CategorySidebarModelQmlType
{
    Q_GADGET
    QML_FOREIGN(CategorySidebarModel)
    QML_NAMED_ELEMENT(CategorySidebarModel)
    QML_UNCREATABLE("made by the screen state")
};

// The focus targets a controller may name (PlayerFocus.FirstChannelRow, ...).
namespace PlayerFocusQmlType {
// A namespace needs Q_NAMESPACE in place of Q_GADGET to get a meta-object that can carry the
// registration. No uncreatable mark is needed, as a namespace has no instances.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(PlayerFocus)
QML_NAMED_ELEMENT(PlayerFocus)
} // namespace PlayerFocusQmlType

// The guide's kinds of cell and record buttons (GuideKinds.Program, GuideKinds.RecordNow, ...).
namespace GuideKindsQmlType {
// QML sees only those enums that the foreign namespace itself declares with Q_ENUM_NS; the wrapper
// adds none.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(GuideKinds)
QML_NAMED_ELEMENT(GuideKinds)
} // namespace GuideKindsQmlType

// The screen's feature controllers, reached through its properties.
struct LiveChannelListControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(LiveChannelListController)
    QML_NAMED_ELEMENT(LiveChannelListController)
    QML_UNCREATABLE("made by the screen state")
};

struct PlayerAreaControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(PlayerAreaController)
    QML_NAMED_ELEMENT(PlayerAreaController)
    QML_UNCREATABLE("made by the screen state")
};

struct ParentalGateControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(ParentalGateController)
    QML_NAMED_ELEMENT(ParentalGateController)
    QML_UNCREATABLE("made by the screen state")
};

struct PlayerToolsControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(PlayerToolsController)
    QML_NAMED_ELEMENT(PlayerToolsController)
    QML_UNCREATABLE("made by the screen state")
};

struct GuideControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(GuideController)
    QML_NAMED_ELEMENT(GuideController)
    QML_UNCREATABLE("made by the screen state")
};

// The element name and the class name are set separately: QML documents follow QML_NAMED_ELEMENT,
// so changing that string breaks them, while renaming the C++ class only requires updating
// QML_FOREIGN.
struct VideoclubControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(VideoclubController)
    QML_NAMED_ELEMENT(VideoclubController)
    QML_UNCREATABLE("made by the screen state")
};

struct RecordingsControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(RecordingsController)
    QML_NAMED_ELEMENT(RecordingsController)
    QML_UNCREATABLE("made by the screen state")
};

struct MultiViewControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(MultiViewController)
    QML_NAMED_ELEMENT(MultiViewController)
    QML_UNCREATABLE("made by the screen state")
};

struct MultiViewSlotsModelQmlType
{
    Q_GADGET
    QML_FOREIGN(MultiViewSlotsModel)
    QML_NAMED_ELEMENT(MultiViewSlotsModel)
    QML_UNCREATABLE("made by the screen state")
};

struct MultiViewChooserModelQmlType
{
    Q_GADGET
    QML_FOREIGN(MultiViewChooserModel)
    QML_NAMED_ELEMENT(MultiViewChooserModel)
    QML_UNCREATABLE("made by the screen state")
};

struct CastingControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(CastingController)
    QML_NAMED_ELEMENT(CastingController)
    QML_UNCREATABLE("made by the screen state")
};

struct RailDialogsControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(RailDialogsController)
    QML_NAMED_ELEMENT(RailDialogsController)
    QML_UNCREATABLE("made by the screen state")
};

struct GuideRowsModelQmlType
{
    Q_GADGET
    QML_FOREIGN(GuideRowsModel)
    QML_NAMED_ELEMENT(GuideRowsModel)
    QML_UNCREATABLE("made by the screen state")
};

// What the videoclub shows (VideoclubView.Grid, ...).
namespace VideoclubViewQmlType {
// Kind is declared there with Q_ENUM_NS, so its values can be written as
// VideoclubView.HomeCatalogue or VideoclubView.DesktopGrid. Renaming an enumerator also means
// changing the QML that uses it.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(VideoclubView)
QML_NAMED_ELEMENT(VideoclubView)
} // namespace VideoclubViewQmlType

// Besides being a model in its own right, this type is what the catalogue's "titles" role
// delivers, one instance per category row. The role carries it as a plain QObject pointer.
struct VodTitlesModelQmlType
{
    Q_GADGET
    QML_FOREIGN(VodTitlesModel)
    QML_NAMED_ELEMENT(VodTitlesModel)
    QML_UNCREATABLE("made by the screen state")
};

// The class does not declare its Role enum with Q_ENUM, so delegates read roles by the names from
// roleNames(), such as isSelected, rather than by number.
struct VodSeriesModelQmlType
{
    Q_GADGET
    QML_FOREIGN(VodSeriesModel)
    QML_NAMED_ELEMENT(VodSeriesModel)
    QML_UNCREATABLE("made by the screen state")
};

// Delegates get the raw "seconds" and the ready-made "progressText" next to the shared roles.
struct ContinueWatchingModelQmlType
{
    Q_GADGET
    QML_FOREIGN(ContinueWatchingModel)
    QML_NAMED_ELEMENT(ContinueWatchingModel)
    QML_UNCREATABLE("made by the screen state")
};

// Its rows offer just "heading" and "titles"; the shared channel roles are found one level down,
// in the model that "titles" returns.
struct CatalogueRowsModelQmlType
{
    Q_GADGET
    QML_FOREIGN(CatalogueRowsModel)
    QML_NAMED_ELEMENT(CatalogueRowsModel)
    QML_UNCREATABLE("made by the screen state")
};

struct StoredItemsModelQmlType
{
    Q_GADGET
    QML_FOREIGN(StoredItemsModel)
    QML_NAMED_ELEMENT(StoredItemsModel)
    QML_UNCREATABLE("made by the screen state")
};

// A further class needs a wrapper of its own, because a wrapper can name only one foreign type,
// and its header must be included above.
struct ParentalSettingsControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(ParentalSettingsController)
    QML_NAMED_ELEMENT(ParentalSettingsController)
    QML_UNCREATABLE("made by the screen state")
};
