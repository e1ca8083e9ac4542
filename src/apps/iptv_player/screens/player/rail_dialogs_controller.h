#pragma once
// Home of the rail's dialogs: profile, settings, language and device, parental settings.
#include <QObject>

class RailDialogsController : public QObject
{
    Q_OBJECT
public:
    explicit RailDialogsController(QObject *parent = nullptr) : QObject(parent) {}
};
