#pragma once
// The social login bridges as far as start-up needs them: a restart releases them.
// Logging in and out through the bridges comes with the social login subsystem.

class SocialNetworkConnector {
 public:
  // Destroys the bridges' receiver objects and forgets them.
  static void DestoryAll();
};
