#pragma once

// What the settings and cannot-play dialogs do once the consent form they opened has closed:
// where the regulation applies and ads are still ruled out, the ad manager hears "no consent"
// and the banner goes; otherwise it hears "consent" and the configuration is fetched again,
// which starts the ad networks once it is ready.
void ApplyConsentFormEnd();
