#pragma once

class QTranslator;

//! Qt's own texts (the standard dialogs' buttons) in Chinese, through the translator, which must
//! live as long as the process.
void LoadQtTranslation(QTranslator &translator);

//! The process set up as the program sets itself up at its start, once its QApplication is made:
//! one look on every desktop, no Alt letter typed into a field, no quitting between two states,
//! the Chinese interface whatever the desktop's language, the message boxes, the window and
//! base-data services, the lookups and the report windows. The program's start and the
//! benchmarks' side processes, which run the program's own path, share it.
void SetUpAsTheProgram(QTranslator &qtTexts);
