#pragma once

// The dialogs' images (the eye icons, the wait dialog's logos) live in the
// token library, a static library: their registration has to be asked for
// before the first use. Calling it again does no harm.
void initDialogImages();
