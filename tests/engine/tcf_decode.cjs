// Decodes each TC string given on the command line with the IAB's own library and prints one
// JSON line per string with every core field, so the test can hold them against the plain keys.
// NODE_PATH names the folder that holds node_modules/@iabtcf/core.
'use strict';
const { TCString } = require('@iabtcf/core');

const ids = (vector) => {
  const on = [];
  vector.forEach((value, id) => { if (value) on.push(id); });
  return on;
};

for (const text of process.argv.slice(2)) {
  try {
    const m = TCString.decode(text);
    console.log(JSON.stringify({
      version: m.version,
      created: m.created.getTime(),
      lastUpdated: m.lastUpdated.getTime(),
      cmpId: m.cmpId,
      cmpVersion: m.cmpVersion,
      consentScreen: m.consentScreen,
      consentLanguage: m.consentLanguage,
      vendorListVersion: m.vendorListVersion,
      policyVersion: m.policyVersion,
      isServiceSpecific: m.isServiceSpecific,
      useNonStandardTexts: m.useNonStandardStacks,
      specialFeatureOptins: ids(m.specialFeatureOptins),
      purposeConsents: ids(m.purposeConsents),
      purposeLegitimateInterests: ids(m.purposeLegitimateInterests),
      purposeOneTreatment: m.purposeOneTreatment,
      publisherCountryCode: m.publisherCountryCode,
      vendorConsents: ids(m.vendorConsents),
      vendorLegitimateInterests: ids(m.vendorLegitimateInterests),
      publisherRestrictions: m.publisherRestrictions.numRestrictions,
    }));
  } catch (e) {
    console.log(JSON.stringify({ error: String(e && e.message || e) }));
  }
}
