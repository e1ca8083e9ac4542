import QtQuick
import QtWebEngine
import Viremo.Core

// The video service's embedded player. Loaded on demand by IptvVideoPlayer only
// for such addresses, so nothing else pulls in the web engine.
WebEngineView {
    id: web
    objectName: "youtubeWebView"
    property string embedUrl
    url: embedUrl
    backgroundColor: Theme.black
    settings.playbackRequiresUserGesture: false
    settings.showScrollBars: false
    // Links inside the embed stay out of the app.
    onNewWindowRequested: function(request) { request.action = WebEngineNewWindowRequest.IgnoreRequest }
}
