#pragma once
// The app-wide user session: one AuthNotifier, made on first read and kept for the
// life of the process (QML: the singleton "AuthProvider" of module "Viremo").
class AuthNotifier;

AuthNotifier &authProvider();
