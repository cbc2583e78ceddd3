#pragma once

// The look of the application: window icon, font and style sheet.
void setupAppearance();

// Returns only when the effective user is root; otherwise tells the user and
// ends the process with status 1.
void checkRootUser();
