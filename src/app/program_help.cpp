/*
 * Builds the text that sdelka --help prints: the ways to start the program, the export command,
 * the db command's usage lines from dbUsageLines, --version and --help, and then the connection
 * and environment variables. The lines are joined with newlines, and the text ends with one.
 */
#include "app/program_help.h"

#include "app/db_command.h"

#include <QStringList>

namespace sdelka {

QString programHelp() {
    QStringList lines = {
        QStringLiteral("Сделка — учет сдельной работы, табели и отчеты."),
        QString(),
        QStringLiteral("Запуск:"),
        QStringLiteral("  sdelka [БАЗА СЕРВЕР]"),
        QStringLiteral("      программа; БАЗА и СЕРВЕР действуют, только если указаны оба, иначе "
                       "база kedr_erp на сервере db-server (СЕРВЕР может быть папкой сокета "
                       "PostgreSQL)"),
        QStringLiteral("  sdelka export ВИД [--month ММ.ГГГГ | --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ] "
                       "--out ФАЙЛ [--db БАЗА --server СЕРВЕР]"),
        QStringLiteral("      табель или отчет в файл без окон; виды и параметры: sdelka "
                       "export --help"),
    };
    // Each db usage line is indented by two spaces to line up with the other commands.
    for (const QString& usage : dbUsageLines())
        lines << QStringLiteral("  ") + usage;
    lines << QStringLiteral("      проверка и обновление базы предприятия: sdelka db --help")
          << QStringLiteral("  sdelka --version") << QStringLiteral("      номер сборки")
          << QStringLiteral("  sdelka --help") << QStringLiteral("      эта справка") << QString()
          << QStringLiteral("Команды export и db подключаются по переменным PGHOST, PGDATABASE, "
                            "PGUSER, PGPASSWORD, PGPORT (и файлу .pgpass), если не указаны --db и "
                            "--server.")
          << QStringLiteral("Переменные: SDELKA_EXPORT_DIR — папка выгрузок, SDELKA_NO_OPEN=1 — "
                            "не открывать таблицы, SDELKA_LOG_SQL=1 — печатать запросы.")
          << QStringLiteral("Подробно: man sdelka.");
    // The final newline lets the caller print the text as it is.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace sdelka
