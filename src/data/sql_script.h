#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace sdelka {

// A script that cannot be read: a missing file or a psql command the program does not run.
struct ScriptError : std::runtime_error {
    explicit ScriptError(const QString& text)
        : std::runtime_error(text.toStdString()), text(text) {}
    QString text;
};

// The statements of an SQL script as psql would send them: split at each semicolon outside
// quoted texts ('…', E'…'), quoted names ("…"), dollar-quoted bodies ($$…$$, $tag$…$tag$) and
// comments. Comments and blanks around a statement are dropped; a statement of comments only is
// no statement. The last statement needs no semicolon.
QStringList splitStatements(const QString& script);

// The statements of the script file at `path` (a file or a Qt resource), with each line
// `\ir FILE` (or `\i FILE`) replaced by the statements of FILE beside it, as psql includes it.
// psql's `\set` lines are left out; any other psql command throws ScriptError.
QStringList readScript(const QString& path);

} // namespace sdelka
