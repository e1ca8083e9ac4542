import QtQuick
import Viremo
import Viremo.Core

// The guide on a phone held upright: one card per shown channel with its current and next
// programme; a tap on the header line opens the channel's whole list.
ListView {
    id: list
    objectName: "guidePhoneList"
    keyNavigationEnabled: false // arrows travel by geometry

    required property GuideController guide

    // The first card's header takes focus (out of the search field).
    function focusFirstCard() {
        list.positionViewAtBeginning()
        list.forceLayout()
        const first = list.itemAtIndex(0) as GuidePhoneCard
        first?.focusHeader()
    }

    clip: true
    spacing: 10
    leftMargin: 12
    rightMargin: 12
    bottomMargin: 12
    model: list.guide.rows
    // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
    // qmllint disable unqualified
    delegate: GuidePhoneCard {
        guide: list.guide
        width: list.width - 24
    }
    // qmllint enable unqualified
}
