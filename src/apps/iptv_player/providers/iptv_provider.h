#pragma once
// The app-wide IPTV state: one IptvNotifier, made the first time anything reads it and
// kept for the life of the process (QML: the singleton "IptvProvider" of module "Viremo").
class IptvNotifier;

IptvNotifier &iptvProvider();
