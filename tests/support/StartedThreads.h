#pragma once

// Wine now and then crashes a process that ends while one of its threads is still starting. GoogleTest
// starts one to watch a thread the first time that thread leaves a trace or fails, and the code under
// test starts threads that nobody joins, so a test program ends only once each of its threads has started.
void WaitForThreadsToStart();
