#pragma once

// The client-side SQL of the audit journals.

namespace analyses::audit {

// Changes of partners' credit terms from :pDataIncep (a day, from its first moment in the client's
// zone), each with the session of the address and port that made it.
extern const char *const TfrmJurnalPartener_Query;
// Changes of customer prices from :pDataIncep, each with its session built here from the login log.
extern const char *const TfrmJurnalPoliticaPretClient_Query;

} // namespace analyses::audit
