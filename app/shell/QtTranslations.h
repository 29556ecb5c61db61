#pragma once
// Qt's own texts in Japanese: the file choosers, the standard menus of text
// fields and the standard buttons come from Qt's translation catalogues, which
// are loaded for Japanese whatever the system locale is, since the program's
// own texts are Japanese. UI thread only.

// Loads Qt's Japanese catalogue from Qt's translations folder, installs it in
// the application and makes Japanese the default locale (the times in the
// choosers' file lists). Once per application object; later calls only report.
// False when there is no application object or no catalogue could be loaded.
bool InstallQtTranslations();
